# The core's layers: each folder and the folders it may use, as the table
# of docs/design.md states them. The libraries link exactly these
# (cmake/lens-targets.cmake, lens_add_layer) and the layer check
# (cmake/check-layers.cmake) holds every include of the core to them, and
# the table of docs/design.md to this one.
set(LENS_CORE_FOLDERS platform numerics optics input reports optimise control)
set(LENS_LAYER_USES_platform "")
set(LENS_LAYER_USES_numerics "")
set(LENS_LAYER_USES_optics "")
set(LENS_LAYER_USES_input optics platform)
set(LENS_LAYER_USES_reports numerics optics platform)
set(LENS_LAYER_USES_optimise input reports numerics optics platform)
set(LENS_LAYER_USES_control optimise reports input optics platform)
# The tools, above every core folder; no core folder includes them.
set(LENS_TOOL_FOLDERS apps plot paraxial glass zmx image robustness fuzz)
