// The edit's part: an edited sheet put back into the image, undo, the patches, and Compress.
