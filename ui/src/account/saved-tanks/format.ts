// Texts of the saved-tank card and form. Gas names come from the engine; the
// card's rows write pure oxygen as "O₂" where the engine says "Oxygen".
import { formatGasName } from '../../engine';

export function rowGasName(o2: number, he: number): string {
  return o2 === 100 && he === 0 ? 'O₂' : formatGasName(o2, he);
}

/** "Air • 2×12L • 232bar": gas, cylinders, volume of one, start pressure. */
export function tankDetail(tank: { o2: number; he: number; tank_count: number; volume: number; start_pressure: number }): string {
  const count = tank.tank_count > 1 ? `${tank.tank_count}×` : '';
  return `${rowGasName(tank.o2, tank.he)} • ${count}${tank.volume}L • ${tank.start_pressure}bar`;
}

/** "5568 L", followed by " (2 × 2784 L)" for a set of cylinders. */
export function totalGas(volume: number, startPressure: number, count: number): string {
  const one = Math.round(volume * startPressure);
  const all = Math.round(volume * startPressure * count);
  return count > 1 ? `${all} L (${count} × ${one} L)` : `${all} L`;
}
