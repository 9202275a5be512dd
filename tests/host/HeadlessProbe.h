#pragma once

namespace k746host
{
// Run in a child process without a display: loads the bundle as a headless host does (a render
// server, a scanner), asks whether it has an editor, creates it if the framework lets it and
// deletes it again. Returns the process's exit code: 0 when everything returned normally.
int runHeadlessEditorProbe();

constexpr const char* headlessProbeFlag = "--headless-editor-probe";
} // namespace k746host
