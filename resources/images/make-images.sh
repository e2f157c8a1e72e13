#!/usr/bin/env bash
# Makes the program's artwork in this folder (icon.png, banner.png, badge.png,
# their @2x versions for dense screens,
# and icons/<size>.png for the desktop's icon theme)
# from make-images.cpp. Needs a C++ compiler, pkg-config and the Qt 6
# development files, which the build needs anyway; the fonts come from
# fontconfig (DejaVu Sans). The pictures are committed, so a build never runs this.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
g++ -std=c++17 -O1 -fPIC -o "$work/make-images" "$here/make-images.cpp" $(pkg-config --cflags --libs Qt6Gui)
cd "$here"
mkdir -p icons
QT_QPA_PLATFORM=offscreen "$work/make-images"
