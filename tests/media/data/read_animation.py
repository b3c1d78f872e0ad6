# Reads an animated PNG or WebP with Pillow. Prints one line:
#   FORMAT FRAMES WIDTH HEIGHT LOOP DURATION,DURATION,...
# (durations in whole milliseconds) and writes every frame, composed as a player shows it, as
# RGBA bytes into OUTDIR/frameN.rgba.
import sys

from PIL import Image

im = Image.open(sys.argv[1])
outdir = sys.argv[2]
durations = []
for i in range(im.n_frames):
    im.seek(i)
    frame = im.convert("RGBA")  # loads the frame, which sets its duration
    durations.append(str(int(round(im.info.get("duration", -1)))))
    with open("%s/frame%d.rgba" % (outdir, i), "wb") as f:
        f.write(frame.tobytes())
print(im.format, im.n_frames, im.size[0], im.size[1], im.info.get("loop"), ",".join(durations))
