#!/usr/bin/env python3
"""Writes the small hostile PSD files the reader must refuse or open cheaply.

  psd_hostile_empty200.psd    200 empty layers on a 9000 x 9000 canvas (opens at once, nothing inked)
  psd_hostile_layers300.psd   300 empty layers: more than a document holds (refused before any layer)
  psd_hostile_zip_wide.psd    a zlib layer 2^31 - 1 wide (refused with the records)
  psd_hostile_zip_tall.psd    a zlib layer from 2^31 - 1 rows above the canvas (refused with the records)
  psd_hostile_zip_waste.psd   on a 10 x 10 canvas, three zlib layers 1000 wide reaching 150,000 rows
                              above it: each would inflate 150 MB off the canvas; the first stays
                              within what a file may spend (256 MB), the second is refused
"""
import struct
import zlib


def layer_record(top, left, bottom, right, channels, name=b'L'):
    rec = struct.pack('>iiiiH', top, left, bottom, right, len(channels))
    for cid, data in channels:
        rec += struct.pack('>hI', cid, len(data))
    rec += b'8BIMnorm' + bytes([255, 0, 0, 0])
    padded = bytes([len(name)]) + name
    padded += bytes((-len(padded)) % 4)
    extra = struct.pack('>II', 0, 0) + padded
    return rec + struct.pack('>I', len(extra)) + extra


def psd(width, height, layers):
    head = b'8BPS' + struct.pack('>H6xHIIHH', 1, 3, height, width, 8, 3) + struct.pack('>II', 0, 0)
    info = struct.pack('>H', len(layers))
    info += b''.join(layer_record(*l) for l in layers)
    info += b''.join(data for l in layers for _, data in l[4])
    if len(info) % 2:
        info += b'\0'
    return head + struct.pack('>II', len(info) + 4, len(info)) + info


def zip_zeros(n, predicted):
    return struct.pack('>H', 3 if predicted else 2) + zlib.compress(bytes(n), 9)


files = {
    'psd_hostile_empty200.psd': psd(9000, 9000, [(0, 0, 0, 0, [(-1, b'\0\0')])] * 200),
    'psd_hostile_layers300.psd': psd(9000, 9000, [(0, 0, 0, 0, [(-1, b'\0\0')])] * 300),
    'psd_hostile_zip_wide.psd': psd(9000, 9000, [(0, 0, 3, 0x7fffffff, [(-1, zip_zeros(1 << 16, False))])]),
    'psd_hostile_zip_tall.psd': psd(9000, 9000, [(-0x7fffffff, 0, 9000, 9000, [(-1, zip_zeros(1 << 16, True))])]),
    'psd_hostile_zip_waste.psd': psd(10, 10, [(-150000, 0, 10, 1000, [(-1, zip_zeros(1 << 16, True))])] * 3),
}
for name, data in files.items():
    with open(name, 'wb') as f:
        f.write(data)
