#pragma once

namespace vorel {

// Command-line switch that names the process type, and the types that get a renderer.
inline constexpr char kProcessType[] = "type";
inline constexpr char kRendererProcess[] = "renderer";
inline constexpr char kZygoteProcess[] = "zygote";

// Custom scheme registered in every process.
inline constexpr char vorel_scheme[] = "https";

// Process message that evaluates a script in the main frame.
inline constexpr char vorel_evaluate_js[] = "evaljs";

} // namespace vorel
