import { useEffect, useState } from 'react';
import { Shirt } from 'lucide-react';
import { mediaReferenceOf } from './image/mediaReference';
import { useDisplayUrl } from './image/useDisplayUrl';

export interface ProductThumbnailProps {
  src?: unknown;
  alt?: string;
  fallbackText?: string;
  imageClassName?: string;
  className?: string;
}

// A small picture for a media reference; two letters or a shirt when there is none or it fails to load.
export function ProductThumbnail({
  src,
  alt = 'Product',
  fallbackText,
  imageClassName = 'h-full w-full object-cover',
  className = 'h-10 w-10 rounded-lg border border-neutral-200 bg-neutral-100 dark:border-neutral-800 dark:bg-neutral-900',
}: ProductThumbnailProps) {
  const reference = mediaReferenceOf(src);
  const [url] = useDisplayUrl(reference);
  const [failed, setFailed] = useState(false);

  useEffect(() => setFailed(false), [reference, url]);

  return (
    <div className={`flex shrink-0 items-center justify-center overflow-hidden ${className}`}>
      {url && !failed ? (
        <img src={url} alt={alt} loading="lazy" decoding="async" onError={() => setFailed(true)} className={imageClassName} />
      ) : fallbackText ? (
        <span className="text-xs font-bold uppercase text-neutral-500" aria-label={alt}>
          {Array.from(fallbackText).slice(0, 2).join('').toUpperCase()}
        </span>
      ) : (
        <Shirt className="h-1/2 w-1/2 text-neutral-400" aria-label={alt} />
      )}
    </div>
  );
}
