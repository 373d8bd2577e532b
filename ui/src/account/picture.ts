// A profile picture the user picks: the types and size the service takes,
// checked before anything is decoded or sent.

export const AVATAR_MAX_BYTES = 5 * 1024 * 1024;
export const AVATAR_ACCEPT = '.png,.jpg,.jpeg,.webp';
const AVATAR_TYPES = ['image/png', 'image/jpeg', 'image/jpg', 'image/webp'];

export type PictureProblem = 'validation.avatar_invalid_format' | 'validation.avatar_file_too_large';

/** Why a chosen file cannot be a picture, or null when it may be. */
export function pictureProblem(file: { type: string; size: number }): PictureProblem | null {
  if (!AVATAR_TYPES.includes(file.type)) return 'validation.avatar_invalid_format';
  if (file.size > AVATAR_MAX_BYTES) return 'validation.avatar_file_too_large';
  return null;
}

/** The decoded picture; fails for anything the browser cannot draw. */
export function decodePicture(file: File): Promise<HTMLImageElement> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onerror = () => reject(reader.error);
    reader.onload = () => {
      const image = new Image();
      image.onload = () => (image.naturalWidth > 0 ? resolve(image) : reject(new Error('empty picture')));
      image.onerror = () => reject(new Error('not a picture'));
      image.src = String(reader.result);
    };
    reader.readAsDataURL(file);
  });
}
