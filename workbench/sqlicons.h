#pragma once

#include <QIcon>

// The 16 x 16 pictures of the SQL window's toolbar, drawn here rather than shipped as files.
enum class ToolbarPicture {
    Connect,
    Disconnect,
    OpenFile,
    OpenCursor,
    Execute,
    OdbcConfig,
    Undo,
    Redo,
    Prev,
    Next
};

// The picture; with a grey image of its own for the disabled state when greyDisabled is set.
QIcon toolbarIcon(ToolbarPicture picture, bool greyDisabled = false);
