#pragma once
// The templates of the animation dialogs: the animation test 125 with its menu 126 and settings 127,
// the animated GIF output 128 and the sequential layer output 129. Called by registerAppResources.
void registerAnimationResources();
