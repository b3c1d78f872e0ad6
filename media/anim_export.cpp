/*
 * Writes an animation to a path in one of two ways and replaces the target only once the output is
 * complete. APNG and WebP go through a FileSink that is committed or aborted at the end; video
 * goes to a temporary file in the target's folder that is renamed over the target. In both,
 * runAnimOutput drives the encoder, and its status decides which ending is taken.
 */
#include "media/anim_export.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>

#include "anim/apng_output.h"
#include "formats/byte_sink.h"
#include "media/video_encoder.h"
#include "media/webp_anim_encoder.h"

namespace {

// The formats whose bytes come out in order, through a file replaced on commit.
AnimStatus writeThroughSink(const std::string& path, const Document& doc, const AnimOutputSettings& settings,
                            const std::function<void()>& progressStep, const std::atomic<bool>* stop)
{
    FileSink file;
    if (!file.open(path)) return AnimStatus::CannotCreate;
    AnimStatus status;
    if (settings.format == AnimFormat::Apng) {
        ApngEncoder encoder(file, settings.fps, settings.plays, animPixelFormat(settings));
        status = runAnimOutput(doc, settings, encoder, progressStep, stop);
    } else {
        WebPAnimationEncoder encoder(file, settings);
        status = runAnimOutput(doc, settings, encoder, progressStep, stop);
    }
    // Whatever stopped the run, its status is passed on unchanged and the bytes taken so far are
    // dropped.
    if (status != AnimStatus::Done) {
        file.abort();
        return status;
    }
    // The commit can still fail after every write went well, so its result counts as part of the
    // output.
    return file.commit() ? AnimStatus::Done : AnimStatus::WriteFailed;
}

constexpr int kNameAttempts = 16;

// A temporary file beside path, removed unless kept.
class TemporaryBeside {
public:
    explicit TemporaryBeside(const std::string& path)
    {
        // For "out/a.webm" the prefix is "out/.a.webm.tmp", followed by the process id and a
        // random number. Staying in the target's folder keeps the later rename within one
        // directory; a rename across file systems would fail.
        const size_t slash = path.find_last_of('/');
        const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
        const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        const std::string prefix = folder + "." + name + ".tmp";
        std::random_device random;
        for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
            const std::string candidate =
                prefix + std::to_string(::getpid()) + "-" + std::to_string(random());
            // 0666 reduced by the umask, as for any new file.
            const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd >= 0) {
                // A file that replaces another keeps its permissions.
                struct stat old;
                if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode))
                    ::fchmod(fd, old.st_mode & 07777);
                ::close(fd);
                name_ = candidate;
                return;
            }
            // Only a name already taken is worth another draw; a missing folder or denied
            // permission would fail again. name_ then stays empty, which tells the caller that
            // there is no file.
            if (errno != EEXIST) return;
        }
    }
    ~TemporaryBeside()
    {
        if (!name_.empty()) ::unlink(name_.c_str());
    }
    TemporaryBeside(const TemporaryBeside&) = delete;
    TemporaryBeside& operator=(const TemporaryBeside&) = delete;
    const std::string& name() const { return name_; }
    // Renames the file over target; false leaves it to be removed.
    bool moveTo(const std::string& target)
    {
        if (std::rename(name_.c_str(), target.c_str()) != 0) return false;
        // The temporary name is gone after the rename; clearing it keeps the destructor from
        // unlinking.
        name_.clear();
        return true;
    }

private:
    std::string name_;
};

// The video muxers write and read back a file of their own.
AnimStatus writeVideo(const std::string& path, const Document& doc, const AnimOutputSettings& settings,
                      const std::function<void()>& progressStep, const std::atomic<bool>* stop)
{
    std::error_code ec;
    // The final rename cannot replace a directory with a file, so this fails before the long
    // encoding rather than after it.
    if (std::filesystem::is_directory(std::filesystem::u8path(path), ec)) return AnimStatus::CannotCreate;
    TemporaryBeside temporary(path);
    if (temporary.name().empty()) return AnimStatus::CannotCreate;
    AnimStatus status;
    {
        // The inner scope destroys the encoder, closing a file it may still hold after a failure,
        // before the temporary file is renamed or removed.
        VideoEncoder encoder(temporary.name(), settings);
        status = runAnimOutput(doc, settings, encoder, progressStep, stop);
    }
    if (status != AnimStatus::Done) return status;
    return temporary.moveTo(path) ? AnimStatus::Done : AnimStatus::CannotCreate;
}

}  // namespace

AnimStatus writeAnimationFile(const std::string& path, const Document& doc,
                              const AnimOutputSettings& settings, const std::function<void()>& progressStep,
                              const std::atomic<bool>* stop)
{
    // Tested first, so that an animation without frames creates no file at all.
    if (animOutputFrameCount(doc, settings) == 0) return AnimStatus::NoFrames;
    if (settings.format == AnimFormat::Mp4 || settings.format == AnimFormat::WebM)
        return writeVideo(path, doc, settings, progressStep, stop);
    return writeThroughSink(path, doc, settings, progressStep, stop);
}
