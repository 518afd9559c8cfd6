#!/usr/bin/env bash
# Makes the README's pictures of the real window (docs/*.png): the window workflows run under a
# virtual X server and save what they show. Needs ../shared/corpus for the photo they bake.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build/screenshots -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build/screenshots --target test_app -j "$(nproc)"
mkdir -p docs
VELUNE_SCREENSHOT_DIR="$PWD/docs" xvfb-run -a -s "-screen 0 1280x800x24" \
  build/screenshots/tests/test_app --gtest_filter='Workflow.APhotoAndLightFromAboveOnTheSphere:Workflow.PhotosArePlacedBakedSavedAndReopened'
echo "make-screenshots: wrote $(ls docs/*.png | tr '\n' ' ')"
