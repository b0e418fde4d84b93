#pragma once
// Adds the toolkit's font aliases (FontAliases.conf) to this process's fontconfig set-up.
// Call before Qt resolves its first font; later calls do nothing.
void LoadFontAliases();
