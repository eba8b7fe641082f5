// The system's sound output. Implemented by the client; UI thread. Nothing is reported back.
#pragma once

#include <string>

namespace SystemUtils {

// Plays the WAV file at `path` without waiting for it to end. A missing or unplayable file plays
// nothing.
void playSystemSound(const std::wstring& path);

}  // namespace SystemUtils
