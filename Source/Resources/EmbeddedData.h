#pragma once

/** The asset tables that the build generates from Source/Resources and the asset packages
    (cmake/MivoResources.cmake). Read them through getNamedResource and the icon set, not directly.
*/
namespace EmbeddedData
{
/** One embedded file by its resource name. */
struct Resource
{
    const char* name;
    const char* data;
    int size;
};

/** One icon's SVG text by its canonical name. */
struct IconSvg
{
    const char* name;
    const char* svg;
};

extern const Resource resources[];
extern const int numResources;

extern const IconSvg iconSvgs[];
extern const int numIconSvgs;
}
