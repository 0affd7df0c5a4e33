#pragma once
#include <cstdint>
#include <string>

#include "ui/WindowOperations.h"
#include "net/HttpDownloader.h"
#include "platform/Platform.h"

namespace tombal {

// What Update.ini says is installed.
struct LocalConfig {
  std::int32_t version = 0;
  bool versionMissing = true;
  std::int32_t textindex = 0;
  std::wstring text;  // last installed update, with the line end that followed it
};

// Reads dataFolder + "Update\Update.ini" into config and the server settings
// into downloader. 0 when the file was opened, 1 when it cannot be.
int ReadLocalConfig(Platform& platform, const std::wstring& dataFolder, LocalConfig& config,
                    HttpDownloader& downloader);

// Rewrites the "version=" and "text=" lines, keeping every other line, with
// CR LF line ends. 0 when done, 1 when the file cannot be read or replaced;
// the old file then stays as it was.
int WriteLocalConfig(Platform& platform, const std::wstring& dataFolder, std::int32_t version,
                     const std::wstring& text);

// Reads dataFolder + "TOMBAL.INI"; "Sprache=deutsch" switches the catalogue to
// German, then the window takes over title and button label. 0 read, 1 not.
int ReadLanguage(Platform& platform, const std::wstring& dataFolder, WindowOperations& window);

}  // namespace tombal
