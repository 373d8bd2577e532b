// Types of the Emscripten module factory (copied beside engine.mjs).
export interface EngineModule {
  /** Calls an engine function by name with its arguments as JSON; answers JSON. */
  callJson(name: string, argumentsJson: string): string;
}

export interface EngineOptions {
  /** The module's bytes, for environments that cannot fetch engine.wasm (Node). */
  wasmBinary?: ArrayBuffer | Uint8Array;
}

declare function createEngine(options?: EngineOptions): Promise<EngineModule>;
export default createEngine;
