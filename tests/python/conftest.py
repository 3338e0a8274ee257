"""The Python tests import varlok from PYTHONPATH. With
VARLOK_GYMNASIUM=standin they see the stand-in gymnasium package beside them
first, so that varlok takes gymnasium's classes as it would where gymnasium
is installed."""
import os
import sys
from pathlib import Path

if os.environ.get("VARLOK_GYMNASIUM") == "standin":
    sys.path.insert(0, str(Path(__file__).resolve().parent / "standin"))
