#pragma once
// The template of the video and animation output dialog 138. Called by registerAppResources.
void registerMediaOutputResources();
