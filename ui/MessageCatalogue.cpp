/*
 * Holds every user-visible text of the update window in English and German and hands it out by
 * key. A constant table pairs each key with its two texts. The process's single catalogue, built
 * on first use, starts in English, and SelectLanguage overwrites all its texts with German at
 * once. The aborted-update text gets the support address from the build settings appended in
 * either language. Readers fetch texts through Msg at the moment they show them, so a switch
 * affects everything shown afterwards.
 */
#include "ui/MessageCatalogue.h"

#include "BuildSettings.h"

namespace tombal {

namespace {

// One row per key; the key says where the texts go, so the rows need not follow the enum's order.
struct Texts {
  MessageKey key;
  const wchar_t* english;
  const wchar_t* german;
};

// Constant data, so the table is ready even for a catalogue made while other
// files are still being initialised.
constexpr wchar_t kAdminRightsMissing[] =
    L"Missing administrator rights are preventing the online update    \r\nfrom execution. Please restart it as "
    L"admin.\r\n\r\nFehlende Administratorrechte verhindern die Ausführung des  \r\nOnline-Updates. Bitte starten Sie "
    L"es erneut als Administrator.";

// The admin-rights row points both languages at the same bilingual text, so it reads the same
// whichever language is chosen.
constexpr Texts kTexts[] = {
    {MsgWindowTitle, L"TOMBAL PAQ² online update", L"TOMBAL PAQ² Online-Update"},
    {MsgQuit, L"Quit", L"Beenden"},
    {MsgUpdateAborted, L"\r\nUpdate aborted.\r\nPress 'Quit' and contact ",
     L"\r\nDas Update wurde abgebrochen.\r\nDrücken Sie auf 'Beenden' und kontaktieren Sie "},
    {MsgErrConnect, L"Error: Couldn't connect to update server.\r\n",
     L"Fehler: Es konnte keine Verbindung zum Update Server hergestellt werden.\r\n"},
    {MsgErrScriptUnreadable, L"Error: Script file not readable.\r\n",
     L"Fehler: Skript Datei konnte nicht gelesen werden.\r\n"},
    {MsgErrUpdateInfo, L"Error: Update information incorrect.\r\n", L"Fehler: Update Informationen fehlerhaft.\r\n"},
    {MsgErrRegistry, L"Error: Registry key read failure\r\nPlease re-install TOMBAL Version 5.05 or higher.\r\n",
     L"Fehler: Registrierungsschlüssel konnten nicht gelesen werden\r\nBitte installieren Sie TOMBAL Version 5.05 oder "
     L"höher erneut.\r\n"},
    {MsgErrLocalVersion, L"Error: Couldn't detect local version.\r\n",
     L"Fehler: Die lokale Version konnte nicht ermittelt werden.\r\n"},
    {MsgErrUpdateNotInstalled, L"\r\nError: The following update couldn't be installed:\r\n",
     L"\r\nFehler: Folgendes Update konnte nicht durchgeführt werden:\r\n"},
    {MsgErrNoNetwork, L"Error: No network connection available.\r\n",
     L"Fehler: Es steht keine Netwerk Verbindung zur Verfügung.\r\n"},
    {MsgErrWriteFile, L"Error: Couldn't write file.\r\n", L"Fehler: Datei konnte nicht erzeugt werden.\r\n"},
    {MsgErrCreateFolder, L"Error: Couldn't create folder.\r\n", L"Fehler: Verzeichnis konnte nicht erstellt werden.\r\n"},
    {MsgErrDeleteFile, L"Error: Couldn't delete file.\r\n", L"Fehler: Datei konnte nicht gelöscht werden.\r\n"},
    {MsgErrHttp, L"Error: HTTP Error occured.\r\n", L"Fehler: Ein HTTP Fehler ist aufgetreten.\r\n"},
    {MsgErrTransmission, L"Error: Transmission error occurred.\r\n",
     L"Fehler: Ein Übertragungsfehler ist aufgetreten.\r\n"},
    {MsgErrOpenPackage, L"Error: Couldn't open update package.\r\n",
     L"Fehler: Das Update Paket konnte nicht geöffnet werden.\r\n"},
    {MsgErrConfigDamaged, L"Error: Configuration file damaged.\r\n", L"Fehler: Konfigurationsdatei beschädigt.\r\n"},
    {MsgProgramVersion, L"Online update version: 1.3\r\n", L"Online Update Version: 1.3\r\n"},
    {MsgRetrievingInfo, L"Retrieving information from update server ...", L"Rufe Informationen vom Update Server ab ..."},
    {MsgCheckingUpdates, L"Checking available updates ...", L"Prüfe verfügbare Updates ..."},
    {MsgFailed, L" failed\r\n", L" fehlgeschlagen\r\n"},
    {MsgOk, L" ok\r\n", L" ok\r\n"},
    {MsgUpdateSuccessful, L"\r\nUpdate successfull.\r\nPress 'Quit' and start TOMBAL as usual.",
     L"\r\nDas Update wurde erfolgreich durchgeführt.\r\nDrücken Sie auf 'Beenden' und starten Sie TOMBAL wie gewohnt."},
    {MsgInstalledVersion, L"\r\nActual installed version: ", L"\r\nAktuell installierte Version: "},
    {MsgLastUpdate, L"Last conducted update:\r\n", L"Zuletzt durchgeführtes Update:\r\n"},
    {MsgAvailableUpdates, L"Available updates:\r\n", L"Verfügbare Updates:\r\n"},
    {MsgNone, L"None\r\n", L"Keine\r\n"},
    {MsgSize, L"         size: ", L"         Größe: "},
    {MsgDownloadingPrefix, L"\r\nDownloading update \"", L"\r\nLade Update \""},
    {MsgDownloadingSuffix, L"\" ...", L"\" herunter ..."},
    {MsgProcessingUpdate, L"Processing update ...", L"Führe Update durch ..."},
    {MsgAttention, L"Attention!", L"Achtung!"},
    {MsgRecovering, L"\r\nTrying to recover the old state ...",
     L"\r\nEs wird versucht, den alten Zustand wiederherzustellen ..."},
    {MsgPreparing, L"The update procedure is in preparation ...\r\n", L"Der Update Vorgang wird vorbereitet ...\r\n"},
    {MsgAdminRightsMissing, kAdminRightsMissing, kAdminRightsMissing},
    {MsgWindows7Required,
     L"\r\nUnable to proceed update,\r\nbecause further versions require at least Windows 7 SP1.\r\n\r\nPress 'Quit' "
     L"and start TOMBAL as usual.",
     L"\r\nDas Update kann nicht fortgesetzt werden,\r\nweil nachfolgende Versionen mindestens Windows 7 SP1 "
     L"erfordern.\r\n\r\nDrücken Sie auf 'Beenden' und starten Sie TOMBAL wie gewohnt."},
    {MsgExecutionOf, L"\r\nExecution of:\r\n", L"\r\nAusführung von:\r\n"},
    {MsgErrUpdateUnverified, L"Error: Update information could not be verified.\r\n",
     L"Fehler: Die Update Informationen konnten nicht verifiziert werden.\r\n"},
    {MsgInterruptedUpdate, L"\r\nThe last update was interrupted. Restoring the previous state ...",
     L"\r\nDas letzte Update wurde unterbrochen. Der vorherige Zustand wird wiederhergestellt ..."},
};
// Only the number of rows is compared, so it stays up to the table to list each key exactly once.
static_assert(std::size(kTexts) == MessageKeyCount);

// The aborted text ends with "contact ", and the support address completes that sentence; every
// other text is copied unchanged.
std::wstring WithSupportAddress(MessageKey key, const wchar_t* text) {
  return key == MsgUpdateAborted ? std::wstring(text) + settings::SupportAddress : std::wstring(text);
}

}  // namespace

MessageCatalogue::MessageCatalogue() {
  // Every row is written, so after construction each key holds its English text.
  for (const auto& entry : kTexts) texts_[entry.key] = WithSupportAddress(entry.key, entry.english);
}

int MessageCatalogue::SelectLanguage(const std::string& word) {
  // The match is exact and case-sensitive: "Deutsch" or "german" leave the English texts in place
  // and give 1.
  if (word != "deutsch") return 1;
  // The strings are assigned in place within the same array, so references returned earlier by
  // Text or Msg stay valid and now read German; no call leads back to English.
  for (const auto& entry : kTexts) texts_[entry.key] = WithSupportAddress(entry.key, entry.german);
  return 0;
}

MessageCatalogue& Catalogue() {
  // A function-local static is built on its first call, thread-safely since C++11, and so does not
  // depend on the order in which other files' globals are initialised.
  static MessageCatalogue catalogue;
  return catalogue;
}

}  // namespace tombal
