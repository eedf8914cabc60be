// Texture times vertex colour with an environment tint and an ambient colour.
uniform sampler2D base_texture;
uniform float p_enviro_fraction;
uniform vec3 p_enviro_color;
uniform vec3 p_ambient_color;
varying vec2 p_textureCoord;
varying vec4 p_color;

void main() {
    vec4 c = texture2D(base_texture, p_textureCoord) * p_color;
    c.rgb += p_enviro_fraction * p_enviro_color * c.rgb + p_ambient_color * c.a;
    gl_FragColor = c;
}
