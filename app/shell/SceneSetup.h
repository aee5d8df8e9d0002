#pragma once

namespace ZEL {

class ModelScene;

// Gives a freshly made model scene the parts the program adds to it: the
// operation manager (when it has none yet), whose messages then appear in
// the program's own message box.
void setUpModelScene(ModelScene* scene);

// Shows the operation manager's messages in QMessageDialog.
void installThemedOperationMessages();

}  // namespace ZEL
