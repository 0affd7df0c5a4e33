#include "app/gtk/UpdateThread.h"

#include "app/FinalMessage.h"
#include "app/gtk/MainFrame.h"
#include "ui/MessageCatalogue.h"
#include "engine/RunUpdate.h"
#include "resources/BuiltInUpdateKeys.h"

namespace tombal {

void UpdateThread::SetFrame(MainFrame* frame) { m_frame = frame->WorkerWindow(); }

wxThread::ExitCode UpdateThread::Entry() {
  const int result = RunUpdate();
  // Read only now: the run may have switched the catalogue to German.
  m_frame->AddText(Msg(FinalMessage(result)));
  m_frame->EnableQuit(true);
  return nullptr;
}

int UpdateThread::RunUpdate() { return tombal::RunUpdate(m_platform, m_frame.get(), BuiltInUpdateKeys()); }

}  // namespace tombal
