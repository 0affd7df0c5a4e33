/*
 * Runs the whole update on one worker thread: Start launches Entry, which runs the engine, reports
 * its final message to the window and enables Quit; Join waits for it.
 */
#include "app/win32/UpdateThread.h"

#include <system_error>

#include "app/FinalMessage.h"
#include "engine/RunUpdate.h"
#include "resources/BuiltInUpdateKeys.h"
#include "ui/MessageCatalogue.h"

namespace tombal {

bool UpdateThread::Start() {
  try {
    m_thread = std::thread([this] { Entry(); });
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

void UpdateThread::Join() {
  if (m_thread.joinable()) m_thread.join();
}

void UpdateThread::Entry() {
  const int result = RunUpdate();
  // Read only now: the run may have switched the catalogue to German.
  m_frame->AddText(Msg(FinalMessage(result)));
  m_frame->EnableQuit(true);
}

int UpdateThread::RunUpdate() { return tombal::RunUpdate(m_platform, m_frame.get(), BuiltInUpdateKeys()); }

}  // namespace tombal
