#pragma once

namespace App {

// Installs the accessible of the tool buttons that have no menu: an assistive technology's
// press clicks the button once the press has returned, as the mouse does (Qt's own clicks it
// inside the request). Application does it; tests that use a plain QApplication call it.
void installToolButtonAccessible();

} // namespace App
