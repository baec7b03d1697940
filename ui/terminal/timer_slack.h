// The update's pauses are minimums that the unit needs; every moment a wake-up comes later
// than due lengthens the update. Linux lets a sleeping thread be woken up to its timer slack
// (50 us by default) late so as to batch wake-ups; 491 block pauses make that felt.
#pragma once

// Asks for wake-ups as close to due as the system gives them, for the calling thread.
void wakeOnTime();
