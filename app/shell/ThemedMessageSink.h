#pragma once

namespace ZEL {

// Makes the online dialogs and the print tab with its windows show their
// messages (MessageSink) in the program's own message box, QMessageDialog.
void installThemedMessageSink();

}  // namespace ZEL
