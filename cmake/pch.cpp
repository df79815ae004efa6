// Empty: the targets that only precompile shared headers need one source.
