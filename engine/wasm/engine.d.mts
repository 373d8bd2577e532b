// Types of the Emscripten module factory (copied beside engine.mjs).
export interface EngineModule {
  /** Calls an engine function by name with its arguments as JSON; answers JSON. */
  callJson(name: string, argumentsJson: string): string;
  /**
   * The same call with a plan's profile points packed as numbers: each list of
   * points in the answer is {count, gasIds, packedAt, phases}, and its numbers
   * are read with packedNumbers() before the next call.
   */
  callJsonPacked(name: string, argumentsJson: string): string;
  /** The numbers of the last packed call (a view into the module's memory). */
  packedNumbers(): Float64Array;
}

export interface EngineOptions {
  /** The module's bytes, for environments that cannot fetch engine.wasm (Node). */
  wasmBinary?: ArrayBuffer | Uint8Array;
}

declare function createEngine(options?: EngineOptions): Promise<EngineModule>;
export default createEngine;
