// Files of the client's installation. Implemented by the client; any thread.
#pragma once

#include <string>

namespace FileUtils {

// The absolute path of the installation's file at `relativePath` ("Sounds\DialSound\dtmf1.wav";
// either separator). The file need not exist.
std::wstring getAbsolutePath(const std::wstring& relativePath);

}  // namespace FileUtils
