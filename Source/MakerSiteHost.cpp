/*
 * Gives the maker site's host name, set at build time through MIVO_WEB_HOST.
 */
#include "Controls/MakerSite.h"

const char* getMakerSiteHost() noexcept
{
    return MIVO_WEB_HOST;
}
