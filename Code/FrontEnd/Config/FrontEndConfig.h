// The front-end configuration file: "Configs\FrontEnd\FrontEnd.cfg" (the
// demo and code builds read their own variants), a section "Settings" of
// front-end-wide values and a section per page, named like the page, with its
// title, colours, scene, text file, screen animations and items "Item0",
// "Item1", ... Read into the pages and the front-end fields of FrontEndData
// at every front-end start; unknown keys, styles, sounds and links are
// ignored, and missing images, scenes and animations leave empty handles.
#pragma once

// Reads the file (when it loads) and makes the scenes, animations and
// pictures it names; the white fade picture is made once for the program.
void FrontEnd_ReadConfig();
// Frees everything the reading made but the fade picture; the pages are
// zero again.
void FrontEnd_FreeConfig();
