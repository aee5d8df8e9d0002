#pragma once

namespace ZEL {

// Registers the shell's pictures and the application style sheet
// (":/qss/style.css"). The shell's widgets call it themselves; main calls it
// before it reads the style sheet. Safe to call more than once.
void initShellResources();

}  // namespace ZEL
