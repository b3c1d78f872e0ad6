#!/bin/sh
# Regenerates the PSD samples of other programs and what each should look like, from Debian's
# packages: GIMP 2.10 (gimp), ImageMagick 6 (imagemagick) and psd-tools (python3-psd-tools).
#
#   psd_gimp_layers.psd     GIMP, 8 bits, PackBits: an opaque white layer with a transparency
#                           channel (paper), a scan without transparency (dark line and a coloured
#                           stamp on white), a group at 60 % holding an antialiased ellipse of one
#                           colour, and a hidden group holding a black bar.
#   psd_gimp_layers16.psd   the same document at 16 bits per channel.
#   psd_im_deep8.psd        ImageMagick, 8 bits, ZIP: a gradient at 70 % transparency (colours that
#   psd_im_deep16.psd       vary) and an antialiased red ring (one colour); the same at 16 bits.
#   psd_tools_merged.psd    psd-tools: a colour picture without layer records (merged image only).
#
# NAME.gray beside each file is what a person expects to see, converted to grey with
# (77 r + 150 g + 29 b) >> 8, width x height bytes: the layers as psd-tools decodes them, laid over
# white in order with their transparency times their opacity and those of their groups (hidden ones
# left out); a file without layers shows its merged image. (psd-tools' own composite shows the merged
# image that ImageMagick stores apart from the layers, and leaves out the transparency of
# ImageMagick's bottom layer.) This ImageMagick writes the blend mode keys of its layer records
# backwards ("mron"), which psd-tools refuses: it is given a copy with them put right.
set -e
cd "$(dirname "$0")"

gimp_document() {  # $1: file name, $2: precision conversion (or nothing)
  gimp -i -b "
(let* ((img (car (gimp-image-new 64 48 RGB)))
       (paper (car (gimp-layer-new img 64 48 RGBA-IMAGE \"paper\" 100 LAYER-MODE-NORMAL)))
       (scan (car (gimp-layer-new img 48 24 RGB-IMAGE \"scan\" 100 LAYER-MODE-NORMAL)))
       (group (car (gimp-layer-group-new img)))
       (ink (car (gimp-layer-new img 40 30 RGBA-IMAGE \"ink\" 100 LAYER-MODE-NORMAL)))
       (hidden (car (gimp-layer-group-new img)))
       (secret (car (gimp-layer-new img 64 48 RGBA-IMAGE \"secret\" 100 LAYER-MODE-NORMAL))))
  (gimp-context-set-antialias TRUE)
  (gimp-image-insert-layer img paper 0 0)
  (gimp-context-set-foreground '(255 255 255))
  (gimp-drawable-fill paper FILL-FOREGROUND)
  (gimp-image-insert-layer img scan 0 0)
  (gimp-layer-set-offsets scan 8 20)
  (gimp-drawable-fill scan FILL-FOREGROUND)
  (gimp-context-set-foreground '(20 20 20))
  (gimp-image-select-rectangle img CHANNEL-OP-REPLACE 10 30 40 3)
  (gimp-drawable-edit-fill scan FILL-FOREGROUND)
  (gimp-context-set-foreground '(230 120 40))
  (gimp-image-select-rectangle img CHANNEL-OP-REPLACE 40 22 10 6)
  (gimp-drawable-edit-fill scan FILL-FOREGROUND)
  (gimp-image-insert-layer img group 0 0)
  (gimp-item-set-name group \"group 60\")
  (gimp-layer-set-opacity group 60)
  (gimp-image-insert-layer img ink group 0)
  (gimp-layer-set-offsets ink 10 2)
  (gimp-drawable-fill ink FILL-TRANSPARENT)
  (gimp-image-select-ellipse img CHANNEL-OP-REPLACE 14 6 30 20)
  (gimp-context-set-foreground '(30 60 200))
  (gimp-drawable-edit-fill ink FILL-FOREGROUND)
  (gimp-image-insert-layer img hidden 0 0)
  (gimp-item-set-name hidden \"hidden\")
  (gimp-item-set-visible hidden FALSE)
  (gimp-image-insert-layer img secret hidden 0)
  (gimp-drawable-fill secret FILL-TRANSPARENT)
  (gimp-context-set-foreground '(0 0 0))
  (gimp-image-select-rectangle img CHANNEL-OP-REPLACE 0 40 64 4)
  (gimp-drawable-edit-fill secret FILL-FOREGROUND)
  (gimp-selection-none img)
  $2
  (file-psd-save RUN-NONINTERACTIVE img ink \"$1\" \"$1\" 1 0)
  (gimp-quit 0))" >/dev/null 2>&1
}
gimp_document psd_gimp_layers.psd ""
gimp_document psd_gimp_layers16.psd "(gimp-image-convert-precision img PRECISION-U16-GAMMA)"

im_document() {  # $1: depth, $2: file name
  convert -size 64x48 xc:'#fffaf0' \
    \( -size 40x30 gradient:'#ff8000'-'#0040c0' -alpha set -channel A -evaluate set 70% +channel \
       -set label grad -repage +20+10 \) \
    \( -size 30x20 xc:none -fill 'rgb(200,30,30)' -draw "circle 15 10 15 3" -set label ring -repage +2+2 \) \
    -depth "$1" -compress zip "$2"
}
im_document 8 psd_im_deep8.psd
im_document 16 psd_im_deep16.psd

/usr/bin/python3 - <<'EOF'
import io
from PIL import Image
from psd_tools import PSDImage

picture = Image.new('RGB', (40, 30), (250, 240, 220))
for x in range(40):
    for y in range(12, 15):
        picture.putpixel((x, y), (20 + x * 5, 30, 90))
PSDImage.frompil(picture).save('psd_tools_merged.psd')

def grey(source, target):
    psd = PSDImage.open(io.BytesIO(open(source, 'rb').read().replace(b'8BIMmron', b'8BIMnorm')))
    w, h = psd.size
    if not list(psd.descendants()):
        rgb = psd.composite(color=1.0).convert('RGB')
        out = [[float(v) / 255 for v in px] for px in rgb.getdata()]
    else:
        out = [[1.0, 1.0, 1.0] for _ in range(w * h)]
    for layer in psd.descendants():
        if layer.is_group() or not layer.is_visible() or layer.width == 0 or layer.height == 0:
            continue
        opacity, parent = layer.opacity / 255.0, layer.parent
        while parent is not None and parent is not psd:
            opacity *= parent.opacity / 255.0
            parent = parent.parent
        pixels = layer.numpy()
        for y in range(layer.height):
            for x in range(layer.width):
                cx, cy = layer.left + x, layer.top + y
                if not (0 <= cx < w and 0 <= cy < h):
                    continue
                px = pixels[y, x]
                a = (px[3] if len(px) > 3 else 1.0) * opacity
                o = out[cy * w + cx]
                for k in range(3):
                    o[k] = o[k] * (1 - a) + px[k] * a
    data = bytes((77 * round(r * 255) + 150 * round(g * 255) + 29 * round(b * 255)) >> 8 for r, g, b in out)
    open(target, 'wb').write(data)

for name in ['psd_gimp_layers', 'psd_gimp_layers16', 'psd_im_deep8', 'psd_im_deep16', 'psd_tools_merged']:
    grey(name + '.psd', name + '.gray')
EOF
