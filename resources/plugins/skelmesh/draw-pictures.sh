#!/usr/bin/env bash
# Draws the skeleton-ball plug-in's pictures into this folder with
# ImageMagick (run by hand; the PNG files are kept in the repository).
set -euo pipefail
cd "$(dirname "$0")"
c() { convert -size 48x48 xc:none -strokewidth 3 "$@"; }
c -fill '#2e7d32' -draw 'circle 24,24 24,8' -stroke white -draw 'line 24,16 24,32' -draw 'line 16,24 32,24' add.png
c -fill none -stroke '#1565c0' -draw 'line 8,24 40,24' -draw 'line 24,8 24,40' \
  -fill '#1565c0' -draw 'polygon 40,24 34,19 34,29' -draw 'polygon 8,24 14,19 14,29' \
  -draw 'polygon 24,8 19,14 29,14' -draw 'polygon 24,40 19,34 29,34' move.png
c -fill '#90caf9' -draw 'circle 20,28 20,18' -fill none -stroke '#1565c0' -draw 'circle 24,24 24,6' scale.png
c -fill '#ff8f00' -draw 'circle 24,24 24,14' -fill none -stroke '#555555' -strokewidth 2 -draw 'line 24,2 24,46' select.png
c -fill white -stroke '#555555' -strokewidth 2 -draw 'polygon 12,6 30,6 38,14 38,42 12,42' \
  -fill '#2e7d32' -stroke none -draw 'circle 25,26 25,19' new.png
c -fill '#1565c0' -draw 'roundrectangle 8,8 40,40 4,4' -fill white -draw 'rectangle 14,10 34,22' \
  -fill '#90caf9' -draw 'circle 24,32 24,28' save_mesh.png
c -fill none -stroke '#1565c0' -draw 'arc 10,12 38,40 180,450' -fill '#1565c0' -stroke none \
  -draw 'polygon 4,26 16,26 10,18' undo_.png
c -fill '#2e7d32' -draw 'polygon 16,10 38,24 16,38' replay.png
c -fill '#2e7d32' -draw 'circle 14,24 14,14' -fill '#2e7d32' -draw 'circle 34,24 34,14' \
  -fill none -stroke '#555555' -strokewidth 2 -draw 'line 24,4 24,44' symmetry.png
convert -size 64x64 xc:none -fill '#24a300' -draw 'circle 22,40 22,26' -draw 'circle 44,22 44,12' \
  -draw 'polygon 14,34 38,14 50,28 30,46' BMesh.png
