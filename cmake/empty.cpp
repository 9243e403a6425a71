// Stands in for a folder that has no sources yet, so that its target still builds.
