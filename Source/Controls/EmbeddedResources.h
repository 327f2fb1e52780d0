#pragma once

/** The assets compiled into the plug-in ("header_logo_png", "version_txt", "lucide_x_svg",
    "JetBrainsMonoBold_ttf", "JetBrainsMonoRegular_ttf"), found by the hash of their name.
    Returns null with dataSize 0 for a null, empty or unknown name.
*/
const char* getNamedResource (const char* resourceName, int& dataSize) noexcept;
