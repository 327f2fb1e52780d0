#pragma once

/** The host of the maker's web site, as the build was configured (MIVO_WEB_HOST): the header links to it, the
    update manifest comes from it and download links must point to it. Defined in Source/MakerSiteHost.cpp, which
    each program compiles with the host it was given, so that a build for the tests can name a loopback host.
*/
const char* getMakerSiteHost() noexcept;
