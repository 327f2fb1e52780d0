#pragma once

// The asset tables that the build generates from Source/Resources and the asset packages
// (cmake/MivoResources.cmake). Read them through getNamedResource and the icon set, not directly.
namespace EmbeddedData
{
struct Resource
{
    const char* name;
    const char* data;
    int size;
};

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
