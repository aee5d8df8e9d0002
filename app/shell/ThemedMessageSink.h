#pragma once

namespace ZEL {

// Makes the online dialogs (MessageSink) and the print tab with its windows
// (PrintMessageSink) show their messages in the program's own message box,
// QMessageDialog.
void installThemedMessageSink();

}  // namespace ZEL
