#pragma once
// Writing an animation file in any of the full-colour formats: APNG, animated WebP, MP4 or WebM.
// The file appears only when everything was written; a failure or a cancel leaves no file (and an
// existing file of that name as it was).
#include <atomic>
#include <functional>
#include <string>

#include "anim/anim_output.h"

class Document;

// settings.format picks the format. progressStep (may be empty) is called after every frame.
AnimStatus writeAnimationFile(const std::string& path, const Document& doc,
                              const AnimOutputSettings& settings, const std::function<void()>& progressStep,
                              const std::atomic<bool>* stop = nullptr);
