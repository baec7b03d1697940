// The two questions an update asks before its first command. Each front end answers them in
// its own way: the window with its boxes, the terminal on its input or from its options.
#pragma once

class UpdateQuestions {
public:
    virtual ~UpdateQuestions() = default;
    // Whether to update at all. The unit may be pulled out while this is asked.
    virtual bool confirmUpdate() = 0;
    // Asked after a yes to confirmUpdate, and only when the ESC already holds the image's
    // version or newer: whether to write over it.
    virtual bool confirmOverNewerFirmware() = 0;
};
