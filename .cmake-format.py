# cmake-format settings: the C++ code's line length, two-space indents.
with section("format"):
    line_width = 110
    tab_size = 2
    dangle_parens = False
    max_pargs_hwrap = 6
    max_subgroups_hwrap = 3

with section("markup"):
    enable_markup = False
