#pragma once
#include <string>

#include "platform/Platform.h"

namespace tombal {

enum CopyFileResult { CopyOk = 0, CopySourceUnreadable = 1, CopyTargetNotWritten = 2 };

// Copies a file byte for byte, keeping the source's permission bits. The
// target is replaced only once the whole copy is written; any read or write
// error gives CopyTargetNotWritten and leaves the target as it was.
int CopyFileBytes(Platform& platform, const std::wstring& source, const std::wstring& target);

}  // namespace tombal
