[playlist]
NumberOfEntries=2
File2=http://127.0.0.1/b.mp3
File1=a.mp3
Version=2
