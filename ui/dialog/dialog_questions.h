// The update's questions as the main dialog asks them: a warning box with OK and Cancel, then
// the version warning with Yes and No, each owned by the dialog. Device notifications may be
// delivered while a box is open.
#pragma once

#include "update/update_questions.h"

class DialogQuestions final : public UpdateQuestions {
public:
    bool confirmUpdate() override;
    bool confirmOverNewerFirmware() override;
};
