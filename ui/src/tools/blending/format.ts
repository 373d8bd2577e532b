/** A blending pressure as shown: the engine has rounded it to 0.1; no trailing ".0". */
export const formatBlendPressure = (value: number) => String(value);
