#include "Editor/UpdateCheck.h"

#include <iostream>

// Fetches a manifest the way the update check does and prints what it found, so that a test can run the real
// fetch in a process whose trusted certificates differ from the system's.
int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: mivo-fetch-manifest <manifest URL>\n";
        return 2;
    }

    MivoNetworkRequestState state;
    const auto result = fetchUpdateManifest (state, juce::URL (argv[1]));

    if (result.ok)
        std::cout << "ok " << result.latestVersion << " " << result.downloadUrl << "\n";
    else
        std::cout << "failed\n";

    return 0;
}
