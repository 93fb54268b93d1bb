#pragma once
// The layers module's second entry point: what a layer file holds, for `kestrome-convert
// layers FILE`. Plain C types across the module boundary, as for the conversion.
extern "C" {

#define KESTROME_LIST_LAYERS_ENTRY "kestrome_list_layers_v1"

// Writes one line per layer to *text, "NAME<TAB>CRS<TAB>FEATURES\n", and returns 0; or returns
// 1 with *message saying why the file cannot be read. Both stay valid until the next call.
typedef int (*KestromeListLayers)(const char* input, const char** text, const char** message);
}
