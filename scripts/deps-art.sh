#!/usr/bin/env bash
# What regenerating the art needs (make art, make art-check): Blender, run headless, and
# the numpy its glTF exporter and our coat painter use. Playing and testing never need it.
exec bash "$(dirname "$0")/deps.sh" --art
