#pragma once

namespace ZEL {

// Makes the online dialogs (MessageSink) show their messages in the
// program's own message box, QMessageDialog.
void installThemedMessageSink();

}  // namespace ZEL
