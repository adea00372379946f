// The toolkit's own dialog templates: empty, captionless pop-ups that the
// dialogs size and paint themselves. A template is registered under its
// number the first time a dialog of the toolkit needs it, unless the program
// registered one of its own already.
#pragma once

#include "kernel/WinTypes.h"

// The message box (147), the matte (152) and the progress dialog (176).
#define IDD_CUSMESSAGEBOX 147
#define IDD_DLGMATTE 152
#define IDD_PROGRESSDLG 176

// Registers an empty pop-up template under id when none is registered.
void EnsurePopupDialogTemplate(UINT id);
