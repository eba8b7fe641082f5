// The stand-in client's installation folder and its sound output, steered by tests and the
// simulator. Any thread.
//
// The installation folder is the folder the client's library lives in (the build tree's root here);
// the build writes the client's files there (Sounds/DialSound/dtmf*.wav).
#pragma once

#include <cstddef>
#include <filesystem>

namespace client {

std::filesystem::path installationFolder();
// Points FileUtils at another folder; an empty path goes back to the library's own folder.
void setInstallationFolder(std::filesystem::path folder);

// A sound file is read and checked the first time it is played and kept from then on (a file
// that could not be played is tried again next time). These forget what was kept, and count how
// often a file was read from disk since the last forget.
void forgetSounds();
std::size_t soundFileReads();

}  // namespace client
