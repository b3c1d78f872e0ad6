#!/bin/sh
# Regenerates the PSD samples written by ImageMagick 6 (Debian's imagemagick package): a coloured
# canvas and two layers with transparency, one partly outside the canvas. The first file stores the
# channels uncompressed, the second with PackBits.
set -e
cd "$(dirname "$0")"
convert -size 64x48 xc:'#fff8f0' \
  \( -size 30x20 xc:none -fill red -draw "circle 15 10 15 2" -set label "ink one" -repage +50+30 \) \
  \( -size 20x20 xc:none -fill 'rgba(0,0,255,0.5)' -draw "rectangle 2 2 17 17" -set label blue -repage +5+5 \) \
  -depth 8 psd_im_layers_raw.psd
convert -size 64x48 xc:'#fff8f0' \
  \( -size 30x20 xc:none -fill red -draw "circle 15 10 15 2" -set label "ink one" -repage +50+30 \) \
  \( -size 20x20 xc:none -fill 'rgba(0,0,255,0.5)' -draw "rectangle 2 2 17 17" -set label blue -repage +5+5 \) \
  -depth 8 -compress RLE psd_im_layers_rle.psd
# The transparency of each layer placed on the canvas, as ImageMagick reads it back: the expected
# densities, 64 x 48 bytes each.
for i in 1 2; do
  convert -size 64x48 xc:none psd_im_layers_raw.psd"[$i]" -compose copy -flatten -alpha extract \
    -depth 8 gray:psd_im_layers_alpha$i.gray
done
