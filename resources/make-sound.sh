#!/usr/bin/env bash
# Makes the end-of-batch chime, resources/sound/success.wav: two soft bell
# notes, a fifth apart, with a gentle fade. Needs sox.
set -euo pipefail
cd "$(dirname "$0")/sound"
sox -n -r 44100 -b 16 -c 1 note1.wav synth 0.9 sine 880 sine 1760 remix - fade q 0.005 0.9 0.85 vol 0.35
sox -n -r 44100 -b 16 -c 1 note2.wav synth 1.1 sine 1318.5 sine 2637 remix - fade q 0.005 1.1 1.05 vol 0.3
sox note2.wav note2d.wav pad 0.18
sox -m note1.wav note2d.wav success.wav norm -3
rm -f note1.wav note2.wav note2d.wav
